local start = os.clock()
local parts = {}
for i = 1, 100000 do parts[#parts + 1] = "ab" end
local s = table.concat(parts)
print("length " .. #s)
print(string.format("seconds %.6f", os.clock() - start))

local start = os.clock()
local total = 0
for round = 1, 70 do
  local parts = {}
  for i = 1, 100000 do parts[#parts + 1] = "ab" end
  local s = table.concat(parts)
  total = total + #s
end
print(total)
print(string.format("seconds %.6f", os.clock() - start))

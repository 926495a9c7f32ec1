local n = tonumber(arg[1])
local start = os.clock()
local t = {}
for i = 0, n - 1 do t["key" .. i] = i end
local s = 0
for i = 0, n - 1 do s = s + t["key" .. i] end
print(string.format("%.17g", s))
print(string.format("seconds %.6f", os.clock() - start))

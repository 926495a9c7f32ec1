local n = tonumber(arg[1])
local start = os.clock()
local t = {}
local x = 1
for i = 1, n do
  x = (x * 16807) % 2147483647
  t[i] = x / 2147483647
end
table.sort(t)
local s = 0
for i = 1, n, 1000 do s = s + t[i] end
print(string.format("%.17g", s))
print(string.format("seconds %.6f", os.clock() - start))

-- Lists in a table by index; the freed half is refilled lowest index first.
local n = tonumber(arg[1])
local start = os.clock()
local lists = {}
local s = 0
for i = 0, n - 1 do
  lists[i] = {}
  s = s + i
end
for i = 0, n - 1, 2 do lists[i] = nil end
for i = 0, n - 1, 2 do
  lists[i] = {}
  s = s + i
end
print(string.format("%.17g", s))
print(string.format("seconds %.6f", os.clock() - start))

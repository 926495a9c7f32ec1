local start = os.clock()
local s = 0
for round = 1, 35 do
  local map = {}
  for i = 0, 100000 - 1 do map[i * 3] = i end
  for i = 0, 100000 - 1 do s = s + map[i * 3] end
end
print(s)
print(string.format("seconds %.6f", os.clock() - start))

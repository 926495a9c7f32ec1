local start = os.clock()
local s = 0
for round = 1, 50 do
  local list = {}
  for i = 0, 200000 - 1 do list[#list + 1] = i end
  for i = 0, #list - 1 do s = s + list[i + 1] end
end
print(s)
print(string.format("seconds %.6f", os.clock() - start))

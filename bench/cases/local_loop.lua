local start = os.clock()
local s = 0
for i = 0, 70000000 - 1 do
  s = s + i
end
print(s)
print(string.format("seconds %.6f", os.clock() - start))

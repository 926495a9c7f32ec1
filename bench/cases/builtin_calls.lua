local start = os.clock()
local abs = math.abs
local s = 0
for i = 0, 15000000 - 1 do
  s = s + abs(i - 7500000)
end
print(s)
print(string.format("seconds %.6f", os.clock() - start))

local start = os.clock()
local s = 0
local i = 0
while i < 1000000 do
  s = s + math.abs(i - 500000)
  i = i + 1
end
print(s)
print(string.format("seconds %.6f", os.clock() - start))

local start = os.clock()
local s = 0
local i = 0
while i < 10000000 do
  s = s + i
  i = i + 1
end
print(s)
print(string.format("seconds %.6f", os.clock() - start))

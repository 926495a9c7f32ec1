local function blend(a, b, c)
  return a * c + b
end
local start = os.clock()
local s = 0
for i = 0, 12000000 - 1 do
  s = s + blend(i, 7, 3)
end
print(s)
print(string.format("seconds %.6f", os.clock() - start))

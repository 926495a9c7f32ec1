local start = os.clock()
local a = {}
local i = 0
while i < 1000 do
  local row = {}
  a[i] = row
  local j = 0
  while j < 1000 do
    row[j] = i + j
    j = j + 1
  end
  i = i + 1
end
local s = 0
i = 0
while i < 1000 do
  local j = 0
  while j < 1000 do
    s = s + a[i][j]
    j = j + 1
  end
  i = i + 1
end
print(s)
print(string.format("seconds %.6f", os.clock() - start))

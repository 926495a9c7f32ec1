local start = os.clock()
local a = {}
local s = 0
for round = 1, 12 do
  for i = 0, 999 do
    local row = a[i]
    if not row then
      row = {}
      a[i] = row
    end
    for j = 0, 999 do
      row[j] = i + j + round
    end
  end
  for i = 0, 999 do
    local row = a[i]
    for j = 0, 999 do
      s = s + row[j]
    end
  end
end
print(s)
print(string.format("seconds %.6f", os.clock() - start))

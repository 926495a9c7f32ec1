local start = os.clock()
local s = 0
for i = 0, 12000000 - 1 do
  local k = i % 10
  if k == 0 then s = s + 1
  elseif k == 1 then s = s + 3
  elseif k == 2 then s = s + 5
  elseif k == 3 then s = s + 7
  elseif k == 4 then s = s + 11
  elseif k == 5 then s = s + 13
  elseif k == 6 then s = s + 17
  elseif k == 7 then s = s + 19
  elseif k == 8 then s = s + 23
  else s = s + 29
  end
end
print(s)
print(string.format("seconds %.6f", os.clock() - start))

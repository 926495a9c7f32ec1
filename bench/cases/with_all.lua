-- 1000 objects, each a table with its own field, visited in order.
local objects = {}
for k = 1, 1000 do objects[k] = {n = 0} end
local start = os.clock()
for round = 1, 10000 do
  for _, o in ipairs(objects) do
    o.n = o.n + round
  end
end
local s = 0
for _, o in ipairs(objects) do s = s + o.n end
print(s)
print(string.format("seconds %.6f", os.clock() - start))

-- A binary heap of priorities with their values in two parallel arrays.
local n = tonumber(arg[1])
local start = os.clock()
local prio, value, size = {}, {}, 0

local function push(v, p)
  size = size + 1
  local i = size
  while i > 1 do
    local parent = i // 2
    if prio[parent] <= p then break end
    prio[i], value[i] = prio[parent], value[parent]
    i = parent
  end
  prio[i], value[i] = p, v
end

local function pop_min()
  local top = value[1]
  local p, v = prio[size], value[size]
  prio[size], value[size] = nil, nil
  size = size - 1
  local i = 1
  while true do
    local child = 2 * i
    if child > size then break end
    if child < size and prio[child + 1] < prio[child] then child = child + 1 end
    if p <= prio[child] then break end
    prio[i], value[i] = prio[child], value[child]
    i = child
  end
  if size > 0 then prio[i], value[i] = p, v end
  return top
end

local x = 1
for i = 0, n - 1 do
  x = (x * 16807) % 2147483647
  push(i, x)
end
local s = 0
for _ = 1, n do s = (s * 31 + pop_min()) % 1000000007 end
print(string.format("%.17g", s))
print(string.format("seconds %.6f", os.clock() - start))

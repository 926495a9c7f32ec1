local function fib(n)
  if n < 2 then return n end
  return fib(n - 1) + fib(n - 2)
end
local start = os.clock()
local r = fib(34)
print(r)
print(string.format("seconds %.6f", os.clock() - start))

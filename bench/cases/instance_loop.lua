local start = os.clock()
local self = {}
self.s = 0
self.i = 0
while self.i < 10000000 do
  self.s = self.s + self.i
  self.i = self.i + 1
end
print(self.s)
print(string.format("seconds %.6f", os.clock() - start))

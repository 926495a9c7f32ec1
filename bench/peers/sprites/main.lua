-- The same scene as bench/sprites_bench.cpp: N 16 x 16 sprites moving at speed 1 ... 4
-- in a random direction and bouncing off the 640 x 480 room's edges, drawn every frame.
--   love bench/peers/sprites N FRAMES
local count, frames, balls, image = 1000, 300, {}, nil
local done, start, drawcalls = -30, 0, 0

function love.load(arg)
  count = tonumber(arg[1]) or count
  frames = tonumber(arg[2]) or frames
  local data = love.image.newImageData(16, 16)
  data:mapPixel(function(x, y)
    local inside = (x - 7.5) ^ 2 + (y - 7.5) ^ 2 <= 64
    return 1, 200 / 255, 60 / 255, inside and 1 or 0
  end)
  image = love.graphics.newImage(data)
  for i = 1, count do
    local speed, direction = 1 + math.random() * 3, math.random() * 2 * math.pi
    balls[i] = { x = 8 + math.random() * 624, y = 8 + math.random() * 464,
                 hspeed = speed * math.cos(direction), vspeed = -speed * math.sin(direction) }
  end
end

function love.update()
  for i = 1, count do
    local b = balls[i]
    b.x, b.y = b.x + b.hspeed, b.y + b.vspeed
    if b.x - 8 < 0 then b.hspeed = math.abs(b.hspeed) end
    if b.x + 7 >= 640 then b.hspeed = -math.abs(b.hspeed) end
    if b.y - 8 < 0 then b.vspeed = math.abs(b.vspeed) end
    if b.y + 7 >= 480 then b.vspeed = -math.abs(b.vspeed) end
  end
end

function love.draw()
  love.graphics.clear(192 / 255, 192 / 255, 192 / 255)
  for i = 1, count do
    local b = balls[i]
    love.graphics.draw(image, b.x - 8, b.y - 8)
  end
  drawcalls = love.graphics.getStats().drawcalls
end

function love.run()
  love.load(love.arg.parseGameArguments(arg))
  return function()
    love.event.pump()
    for name in love.event.poll() do
      if name == "quit" then return 0 end
    end
    love.update()
    love.graphics.origin()
    love.draw()
    love.graphics.present()
    done = done + 1
    if done == 0 then start = love.timer.getTime() end
    if done == frames then
      print(string.format("%d instances: %.1f frames per second, %d draw calls per frame", count,
                          frames / (love.timer.getTime() - start), drawcalls))
      return 0
    end
  end
end

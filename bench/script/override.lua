-- 1000000 calls through an overriding method.
local Shape = {}
Shape.__index = Shape
function Shape.size(self, i)
    return 0
end
local Square = setmetatable({}, {__index = Shape})
Square.__index = Square
function Square.size(self, i)
    return i & 7
end
local s = setmetatable({}, Square)
local total = 0
for i = 0, 999999 do
    total = total + s:size(i)
end
out_print(total)

-- 1000000 updates of number fields, printed as the bits of the float they hold.
local p = {x = 0.0, y = 0.0}
for i = 1, 500000 do
    p.x = p.x + 0.25
    p.y = p.y - 0.5
end
local function bits(v)
    return string.format("0x%08x", string.unpack("<I4", string.pack("<f", v)))
end
out_print(bits(p.x))
out_print(bits(p.y))

-- Nested loops, 3000 x 3000 of s += i ^ j; the 64-bit sum is wrapped to 32 bits once.
local s = 0
for i = 0, 2999 do
    for j = 0, 2999 do
        s = s + (i ~ j)
    end
end
s = s & 0xFFFFFFFF
if s >= 0x80000000 then
    s = s - 0x100000000
end
out_print(s)

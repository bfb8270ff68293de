-- A list of 100000 nodes built, then walked.
local head = nil
for i = 0, 99999 do
    head = {value = i, next = head}
end
local sum, count = 0, 0
local n = head
while n ~= nil do
    sum = sum + n.value
    count = count + 1
    n = n.next
end
-- The 64-bit sum, wrapped to 32 bits as the int of the other programs.
sum = sum & 0xFFFFFFFF
if sum >= 0x80000000 then
    sum = sum - 0x100000000
end
out_print(count)
out_print(sum)

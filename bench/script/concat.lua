-- String building: 5000 times s = s .. "x".
local s = ""
for i = 1, 5000 do
    s = s .. "x"
end
out_print(s)

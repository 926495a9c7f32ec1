var i, s;
s = 0;
for (i = 0; i < 70000000; i += 1) s += i;
return s

var i, s;
s = 0;
for (i = 0; i < 12000000; i += 1) s += blend(i, 7, 3);
return s

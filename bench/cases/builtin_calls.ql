var i, s;
s = 0;
for (i = 0; i < 15000000; i += 1) s += abs(i - 7500000);
return s

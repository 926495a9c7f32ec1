var i, s;
s = 0;
for (i = 0; i < 1000000; i += 1) s += abs(i - 500000);
return s

s = 0;
for (i = 0; i < 10000000; i += 1) s += i;
return s

var round, s;
with (all) n = 0;
for (round = 1; round <= 10000; round += 1)
    with (all) n += round;
s = 0;
with (all) s += n;
return s

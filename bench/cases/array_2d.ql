var a, i, j, s, round;
s = 0;
for (round = 1; round <= 12; round += 1) {
    for (i = 0; i < 1000; i += 1)
        for (j = 0; j < 1000; j += 1)
            a[i, j] = i + j + round;
    for (i = 0; i < 1000; i += 1)
        for (j = 0; j < 1000; j += 1)
            s += a[i, j];
}
return s

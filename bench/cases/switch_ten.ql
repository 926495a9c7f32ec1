var i, s;
s = 0;
for (i = 0; i < 12000000; i += 1) {
    switch (i mod 10) {
        case 0: s += 1; break;
        case 1: s += 3; break;
        case 2: s += 5; break;
        case 3: s += 7; break;
        case 4: s += 11; break;
        case 5: s += 13; break;
        case 6: s += 17; break;
        case 7: s += 19; break;
        case 8: s += 23; break;
        default: s += 29;
    }
}
return s

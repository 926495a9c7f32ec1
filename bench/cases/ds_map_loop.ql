var round, map, i, s;
s = 0;
for (round = 1; round <= 35; round += 1) {
    map = ds_map_create();
    for (i = 0; i < 100000; i += 1) ds_map_add(map, i * 3, i);
    for (i = 0; i < 100000; i += 1) s += ds_map_find_value(map, i * 3);
    ds_map_destroy(map);
}
return s

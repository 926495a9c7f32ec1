var n, m, i, s;
n = bench_size();
m = ds_map_create();
for (i = 0; i < n; i += 1) ds_map_add(m, "key" + string(i), i);
s = 0;
for (i = 0; i < n; i += 1) s += ds_map_find_value(m, "key" + string(i));
return s

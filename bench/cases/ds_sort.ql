var n, l, i, seed, s;
n = bench_size();
l = ds_list_create();
seed = 1;
for (i = 0; i < n; i += 1) {
    seed = (seed * 16807) mod 2147483647;
    ds_list_add(l, seed / 2147483647);
}
ds_list_sort(l, true);
s = 0;
for (i = 0; i < n; i += 1000) s += ds_list_find_value(l, i);
return s

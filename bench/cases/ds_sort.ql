var n, l, i, x, s;
n = bench_size();
l = ds_list_create();
x = 1;
for (i = 0; i < n; i += 1) {
    x = (x * 16807) mod 2147483647;
    ds_list_add(l, x / 2147483647);
}
ds_list_sort(l, true);
s = 0;
for (i = 0; i < n; i += 1000) s += ds_list_find_value(l, i);
return s

var n, i, s;
n = bench_size();
s = 0;
for (i = 0; i < n; i += 1) s += ds_list_create();
for (i = 0; i < n; i += 2) ds_list_destroy(i);
for (i = 0; i < n; i += 2) s += ds_list_create();
return s

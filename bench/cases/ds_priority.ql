var n, q, i, seed, s;
n = bench_size();
q = ds_priority_create();
seed = 1;
for (i = 0; i < n; i += 1) {
    seed = (seed * 16807) mod 2147483647;
    ds_priority_add(q, i, seed);
}
s = 0;
for (i = 0; i < n; i += 1) s = (s * 31 + ds_priority_delete_min(q)) mod 1000000007;
return s

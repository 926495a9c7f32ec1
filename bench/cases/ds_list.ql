var round, list, i, n, s;
s = 0;
for (round = 1; round <= 50; round += 1) {
    list = ds_list_create();
    for (i = 0; i < 200000; i += 1) ds_list_add(list, i);
    n = ds_list_size(list);
    for (i = 0; i < n; i += 1) s += ds_list_find_value(list, i);
    ds_list_destroy(list);
}
return s

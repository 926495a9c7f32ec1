var s, total;
total = 0;
repeat (70) {
    s = "";
    repeat (100000) s += "ab";
    total += string_length(s);
}
return total

var s;
s = "";
repeat (100000) s += "ab";
return s

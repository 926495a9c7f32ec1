return argument0 * argument2 + argument1;

// Prints its argument once, when the greeter is created.
show_debug_message(argument0);

// Greets the player, asks for a name (headless: printed, and the default is kept).
t = 0;
// QUILLON_SCREENSHOT=file saves the third frame there (the README's picture).
shot = environment_get_variable("QUILLON_SCREENSHOT");
show_message("Welcome to the text example.#Press Enter to go on.");
player = get_string("What is your name?", "player");

// The entry of the layer checks: each links one room's library whole against the rooms below
// it. The program is never run; that it links is the check.
int main() { return 0; }

// Until the program and the terminal device are connected, the binary only
// starts and ends.
int main() { return 0; }

// Program entry of tolvane.
int main() {
    return 0;
}

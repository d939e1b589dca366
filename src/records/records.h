// Patient records: list files and signal archives.
#pragma once

// operation 0 load, 1 save, 2 modify, on the list file chosen_path.
void cmd_record(int operation, unsigned char existing_flag);

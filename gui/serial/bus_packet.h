// Request/response layer for protocol-1.0 bus devices over the serial
// module: one request buffer, one reply buffer, a transaction state with
// result codes, and ready-made ping, byte and word reads and writes.
#pragma once

enum {
    BUS_TX_OK = 0,          // request written, reply pending
    BUS_RX_OK = 1,          // valid reply received, or the request was a broadcast
    BUS_TX_FAIL = 2,        // fewer bytes written than the request length
    BUS_TX_BAD_PACKET = 4,  // length field above 152 or instruction not allowed
    BUS_RX_WAITING = 5,     // reply incomplete, time not over
    BUS_RX_TIMEOUT = 6,     // time over and no byte received
    BUS_RX_CORRUPT = 7      // partial reply, other identifier, or checksum mismatch
};

enum { BUS_BROADCAST_ID = 0xFE, BUS_INST_PING = 1, BUS_INST_READ = 2, BUS_INST_WRITE = 3 };

int bus_initialize(int devIndex, int baudnum);
void bus_terminate();

void bus_tx_packet();
void bus_rx_packet();
void bus_txrx_packet();
int bus_result();

void bus_set_tx_id(int id);
void bus_set_tx_instruction(int instruction);
void bus_set_tx_param(int index, int value);
void bus_set_tx_length(int length);
int bus_rx_error_bit(int bit);
int bus_rx_length();
int bus_rx_param(int index);

int bus_make_word(int lowbyte, int highbyte);
int bus_low_byte(int word);
int bus_high_byte(int word);

void bus_ping(int id);
int bus_read_byte(int id, int address);
void bus_write_byte(int id, int address, int value);
int bus_read_word(int id, int address);
void bus_write_word(int id, int address, int value);

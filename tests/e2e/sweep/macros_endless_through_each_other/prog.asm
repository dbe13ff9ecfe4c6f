#define PING PONG
#define PONG PING
 PING

; library
shared:
 nop                                                                                                                                                                                                                                                         
#define W nop
 W                                                                                                                                                                                                                                                          

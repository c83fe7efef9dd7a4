
   
	;only a comment
;@CLOCK=1 ignored: not first line
INA

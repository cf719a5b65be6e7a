// Template and control ids of the property dialogs, the picture chooser
// and the controls they share.
#pragma once

#define IDD_FEEDER_PROP 4010
#define IDD_DEVICE_PROP 4011
#define IDD_LINKPOINT_LEVEL 4012
#define IDD_MEDIUM_ATTEN 4018
#define IDD_PICTURE_CHOOSER 1003

// Feeder attributes.
#define IDC_FEEDER_SCALE 12012
#define IDC_FEEDER_PROPORTIONAL 12017
#define IDC_FEEDER_FIXLENGTH 12018
#define IDC_FEEDER_KIND 12019
#define IDC_PROP_STATUS 12020
#define IDC_PROP_FLOOR 12022
#define IDC_FEEDER_LABELPOS 12023
#define IDC_FEEDER_DECIMALS 12025
#define IDC_FEEDER_RESERVE 12026
#define IDC_FEEDER_ABOVE 12029
#define IDC_FEEDER_BELOW 206
#define IDC_FEEDER_LABELDIST 12030

// Device attributes.
#define IDC_DEVICE_CONSTRUCTION 12021
#define IDC_DEVICE_SERIAL 12023
#define IDC_DEVICE_GAIN 12024
#define IDC_DEVICE_MODEL 12031
#define IDC_DEVICE_GAIN_LABEL 12038

// One level or medium attenuation edit per network (connection point and
// medium line), and the medium line's adjustment edits.
#define IDC_NET_GSM 12024
#define IDC_NET_CDMA 12032
#define IDC_NET_TDSCDMA 12025
#define IDC_NET_WCDMA 12033
#define IDC_NET_CDMA2000 12027
#define IDC_NET_PHS 12028
#define IDC_NET_DCS 12029
#define IDC_NET_WLAN 12026
#define IDC_ADJ_GSM 12045
#define IDC_ADJ_CDMA 12047
#define IDC_ADJ_TDSCDMA 12049
#define IDC_ADJ_WCDMA 12051
#define IDC_ADJ_CDMA2000 12053
#define IDC_ADJ_PHS 12055
#define IDC_ADJ_DCS 12059
#define IDC_ADJ_WLAN 12057

// Picture chooser.
#define IDC_CHOOSER_HELP 1000
#define IDC_CHOOSER_PREV 1052
#define IDC_CHOOSER_NEXT 1053

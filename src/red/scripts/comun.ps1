# Placed in front of leer.ps1 and deshacer_red.ps1: where each network tweak
# lives (registry keys, the adapter properties of each adapter tweak) and the
# keys that exist once per interface.
$dns = 'HKLM:\SOFTWARE\Policies\Microsoft\Windows NT\DNSClient'
$multimedia = 'HKLM:\SOFTWARE\Microsoft\Windows NT\CurrentVersion\Multimedia\SystemProfile'
$ndu = 'HKLM:\SYSTEM\CurrentControlSet\Services\Ndu'
$netbt = 'HKLM:\SYSTEM\CurrentControlSet\Services\NetBT\Parameters\Interfaces'
$entrega = 'HKLM:\SOFTWARE\Policies\Microsoft\Windows\DeliveryOptimization'
$qos = 'HKLM:\SOFTWARE\Policies\Microsoft\Windows\Psched'
$afd = 'HKLM:\SYSTEM\CurrentControlSet\Services\AFD\Parameters'
$tcpip = 'HKLM:\SYSTEM\CurrentControlSet\Services\Tcpip\Parameters\Interfaces'

# In the order of the read's answer.
$placas = [ordered]@{
  interrupcion = @('*InterruptModeration')
  eee          = @('*EEE', 'EEELinkAdvertisement', 'AdvancedEEE', 'EnableGreenEthernet', 'GreenEthernet')
  lso          = @('*LsoV2IPv4', '*LsoV2IPv6', '*LsoV1IPv4')
  offload      = @('*IPChecksumOffloadIPv4', '*TCPChecksumOffloadIPv4', '*TCPChecksumOffloadIPv6', '*UDPChecksumOffloadIPv4', '*UDPChecksumOffloadIPv6')
  rsc          = @('*RscIPv4', '*RscIPv6')
}

# The TCP/IP interfaces that have an address (DHCP or static).
function InterfacesConDireccion {
  @(Get-ChildItem -LiteralPath $tcpip -ErrorAction SilentlyContinue | Where-Object {
      $p = Get-ItemProperty -LiteralPath $_.PSPath -ErrorAction SilentlyContinue
      ($p.DhcpIPAddress -and [string]$p.DhcpIPAddress -ne '0.0.0.0') -or
      (@(@($p.IPAddress) | Where-Object { $_ -and [string]$_ -ne '0.0.0.0' }).Count -gt 0)
    } | ForEach-Object { $_.PSPath })
}
# The NetBIOS-over-TCP/IP subkey of each interface.
function SubclavesNetbt {
  @(Get-ChildItem -LiteralPath $netbt -ErrorAction SilentlyContinue | Where-Object { $_.PSChildName -like 'Tcpip_*' } |
      ForEach-Object { $_.PSPath })
}

-- Frame-rate results of the community table: one row per user and game,
-- read by every signed-in user, written, changed and deleted only by its
-- owner. The alias is always the owner's chosen user name, set here: a page
-- cannot publish under somebody else's name.
create table public.resultados_fps (
  id uuid primary key default gen_random_uuid(),
  usuario_id uuid not null default auth.uid() references auth.users (id) on delete cascade,
  alias text,
  juego text not null check (char_length(juego) between 1 and 120),
  cpu text check (cpu is null or char_length(cpu) <= 200),
  gpu text check (gpu is null or char_length(gpu) <= 200),
  ram text check (ram is null or char_length(ram) <= 100),
  resolucion text check (resolucion is null or char_length(resolucion) <= 30),
  segundos integer check (segundos is null or segundos between 0 and 3600),
  fps_antes real not null check (fps_antes between 0 and 100000),
  low1_antes real not null check (low1_antes between 0 and 100000),
  low01_antes real not null check (low01_antes between 0 and 100000),
  fps_despues real not null check (fps_despues between 0 and 100000),
  low1_despues real not null check (low1_despues between 0 and 100000),
  low01_despues real not null check (low01_despues between 0 and 100000),
  creado timestamptz not null default now(),
  unique (usuario_id, juego)
);

create function public.resultados_fps_alias() returns trigger
language plpgsql security definer set search_path = ''
as $$
begin
  new.alias := (select p.usuario from public.perfiles p where p.id = new.usuario_id);
  return new;
end
$$;
revoke all on function public.resultados_fps_alias() from public, anon, authenticated;
create trigger resultados_fps_alias before insert or update on public.resultados_fps
  for each row execute function public.resultados_fps_alias();

alter table public.resultados_fps enable row level security;
alter table public.resultados_fps force row level security;
revoke all on public.resultados_fps from public, anon, authenticated;
grant select, insert, update, delete on public.resultados_fps to authenticated;
create policy resultados_fps_leer on public.resultados_fps
  for select to authenticated using (true);
create policy resultados_fps_crear on public.resultados_fps
  for insert to authenticated with check (usuario_id = auth.uid());
create policy resultados_fps_cambiar on public.resultados_fps
  for update to authenticated using (usuario_id = auth.uid()) with check (usuario_id = auth.uid());
create policy resultados_fps_borrar on public.resultados_fps
  for delete to authenticated using (usuario_id = auth.uid());
